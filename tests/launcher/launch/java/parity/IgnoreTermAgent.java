package parity;

import sun.misc.Signal;
import sun.misc.SignalHandler;

// A Java agent that has the JVM ignore SIGTERM while the JVM starts.
public class IgnoreTermAgent {
    public static void premain(String options) {
        Signal.handle(new Signal("TERM"), SignalHandler.SIG_IGN);
    }
}
