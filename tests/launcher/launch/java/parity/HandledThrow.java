package parity;

// The application's own uncaught-exception handler reports the exception out of main.
public class HandledThrow {
    public static void main(String[] args) {
        Thread.setDefaultUncaughtExceptionHandler(
            (thread, e) -> System.out.println("handled in " + thread.getName() + ": " + e.getMessage()));
        throw new IllegalStateException("boom");
    }
}
