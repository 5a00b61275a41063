package parity;

// Main methods of every shape: which of them runs depends on the runtime's launch protocol.
class PrivateStatic {
    private static void main(String[] args) { System.out.println("PrivateStatic"); }
}

class PackageStatic {
    static void main(String[] args) { System.out.println("PackageStatic " + args.length); }
}

class InstanceWithArgs {
    void main(String[] args) { System.out.println("InstanceWithArgs " + args.length); }
}

class PublicInstance {
    public void main(String[] args) { System.out.println("PublicInstance " + args.length); }
}

class StaticNoArgs {
    static void main() { System.out.println("StaticNoArgs"); }
}

class InstanceNoArgs {
    void main() { System.out.println("InstanceNoArgs"); }
}

// main(String[]) is preferred over main().
class BothShapes {
    static void main() { System.out.println("BothShapes without arguments"); }
    void main(String[] args) { System.out.println("BothShapes with " + args.length); }
}

abstract class AbstractInstance {
    void main() { System.out.println("AbstractInstance"); }
}

class PrivateConstructor {
    private PrivateConstructor() {}
    void main() { System.out.println("PrivateConstructor"); }
}

class ConstructorThrows {
    ConstructorThrows() { throw new IllegalStateException("constructor"); }
    void main() { System.out.println("ConstructorThrows"); }
}

class InheritedBase {
    public static void main(String[] args) { System.out.println("InheritedBase " + args.length); }
}

class Inherited extends InheritedBase {
}
