package parity;

// Writes a line to each stream, the first argument's count of times.
public class Chatty {
    public static void main(String[] args) {
        int lines = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        for (int i = 0; i < lines; ++i) {
            System.out.println("out " + i);
            System.err.println("err " + i);
        }
    }
}
