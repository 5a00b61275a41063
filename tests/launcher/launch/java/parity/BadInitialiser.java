package parity;

public class BadInitialiser {
    static {
        if (Boolean.TRUE)
            throw new IllegalStateException("static initialiser");
    }

    public static void main(String[] args) {
        System.out.println("main ran");
    }
}
