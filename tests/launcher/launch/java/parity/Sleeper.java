package parity;

import java.nio.file.Files;
import java.nio.file.Paths;

// Creates the file named by its last argument once its shutdown hook is in place, then sleeps
// until something ends it.
public class Sleeper {
    public static void main(String[] args) throws Exception {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook ran")));
        System.out.println("started");
        System.out.flush();
        Files.createFile(Paths.get(args[args.length - 1]));
        Thread.sleep(120_000);
        System.out.println("slept");
    }
}
