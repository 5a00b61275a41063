package parity;

// A handler that ends the process decides the status.
public class HandlerExits {
    public static void main(String[] args) {
        Thread.setDefaultUncaughtExceptionHandler((thread, e) -> System.exit(3));
        throw new IllegalStateException("boom");
    }
}
