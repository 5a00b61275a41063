package parity;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.Permission;

// Shows every System.exit through a security manager that lets it pass (run with
// -Djava.security.manager=allow), creates the file named by its argument, then sleeps.
public class LogsExit {
    @SuppressWarnings("removal")
    public static void main(String[] args) throws Exception {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook ran")));
        System.setSecurityManager(new SecurityManager() {
            @Override
            public void checkExit(int status) {
                System.out.println("System.exit(" + status + ")");
            }

            @Override
            public void checkPermission(Permission permission) {
            }
        });
        Files.createFile(Paths.get(args[0]));
        Thread.sleep(120_000);
    }
}
