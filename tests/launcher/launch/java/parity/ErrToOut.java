package parity;

// The whole report, "Exception in thread" included, follows System.setErr.
public class ErrToOut {
    public static void main(String[] args) {
        System.setErr(System.out);
        throw new IllegalStateException("to standard output");
    }
}
