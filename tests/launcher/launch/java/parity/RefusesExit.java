package parity;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.Permission;

// Refuses System.exit through a security manager (run with -Djava.security.manager=allow),
// creates the file named by its argument, then sleeps: only the JVM's own end of a signal,
// which no security manager stops, can end it.
public class RefusesExit {
    @SuppressWarnings("removal")
    public static void main(String[] args) throws Exception {
        System.setSecurityManager(new SecurityManager() {
            @Override
            public void checkExit(int status) {
                throw new SecurityException("exit refused");
            }

            @Override
            public void checkPermission(Permission permission) {
            }
        });
        System.out.println("started");
        System.out.flush();
        Files.createFile(Paths.get(args[0]));
        Thread.sleep(120_000);
    }
}
