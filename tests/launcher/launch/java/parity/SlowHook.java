package parity;

import java.nio.file.Files;
import java.nio.file.Paths;

// main returns at once; the shutdown hook then creates the file named by the argument and
// runs for 1.5 s inside the JVM's end.
public class SlowHook {
    public static void main(String[] args) {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            System.out.println("hook started");
            System.out.flush();
            try {
                Files.createFile(Paths.get(args[0]));
                Thread.sleep(1500);
            } catch (Exception e) {
                System.out.println("hook interrupted: " + e);
            }
            System.out.println("hook ended");
        }));
        System.out.println("main returns");
    }
}
