package parity;

// Prints how deep main can recurse before its stack overflows.
public class Depth {
    private static int depth;

    private static void down() {
        ++depth;
        down();
    }

    public static void main(String[] args) {
        try {
            down();
        } catch (StackOverflowError e) {
            System.out.println("depth " + depth);
        }
    }
}
