"""Startup cache measurements for bench/startup: hello world and Maven's --version as generated
executables with the startup cache, against java -cp plain and java -cp with an archive made
by hand, on each runtime given, and the cost of the run that creates the cache.

Usage: cache.py WORK BUILD ROUNDS FIRST_RUNS JAVA_HOME...
WORK holds hello.jar, made by bench/startup.
"""
import os
import shutil
import statistics
import subprocess
import sys

from measure import pack, race, median_ms, median_cpu_ms, run_once

MAVEN = "/usr/share/maven"
CLASSWORLDS = f"{MAVEN}/boot/plexus-classworlds-2.x.jar"
MAVEN_MAIN = "org.codehaus.plexus.classworlds.launcher.Launcher"


def feature(home):
    """The runtime's feature version from its release file."""
    with open(f"{home}/release") as release:
        for line in release:
            if line.startswith("JAVA_VERSION="):
                version = line.split('"')[1]
                return int(version[2:].split(".")[0]) if version.startswith("1.") else int(version.split(".")[0])
    return 0


def maven_options(work):
    return [f"-Dclassworlds.conf={MAVEN}/bin/m2.conf", f"-Dmaven.home={MAVEN}",
            f"-Dlibrary.jansi.path={MAVEN}/lib/jansi-native", f"-Dmaven.multiModuleProjectDirectory={work}"]


def applications(work):
    """(name, jar, main class, JVM options, arguments) of the applications measured."""
    return [("hello world", f"{work}/hello.jar", "Hello", [], []),
            ("Maven --version", CLASSWORLDS, MAVEN_MAIN, maven_options(work), ["--version"])]


def archive_flags_by_hand(home, jar, main, options, arguments, archive):
    """Makes the archive for java -cp once, the way a user would, and returns the flags that use it."""
    java = [f"{home}/bin/java"]
    if feature(home) >= 25:
        make, use = f"-XX:AOTCacheOutput={archive}.aot", f"-XX:AOTCache={archive}.aot"
    else:
        make, use = f"-XX:ArchiveClassesAtExit={archive}.jsa", f"-XX:SharedArchiveFile={archive}.jsa"
    subprocess.run(java + [make] + options + ["-cp", jar, main] + arguments,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return ["-Xlog:aot*=off", "-Xlog:cds*=off", use] if feature(home) >= 25 else ["-Xlog:cds*=off", use]


def executable(work, build, home, app, cache, output):
    """A generated executable of the application, with the startup cache in folder cache or without."""
    _, jar, main, options, _ = app
    settings = f"mainclass {main}\njvmdll {home}/lib/server/libjvm.so\n"
    settings += "".join(f"option {option}\n" for option in options)
    if cache:
        settings += f"startupcache {cache}\n"
    pack(build, jar, settings, output)
    return output


def first_run_cost(argv, cache, runs):
    """Median wall and CPU ms of a run that creates the cache, each after the cache was removed."""
    samples = []
    for _ in range(runs):
        shutil.rmtree(cache, ignore_errors=True)
        status, figures = run_once(argv)
        if status != 0:
            sys.exit(f"first run: status {status}: {argv}")
        samples.append(figures)
    run_once(argv)
    return median_ms(samples), median_cpu_ms(samples)


def measure(work, build, home, app, rounds, first_runs):
    name, jar, main, options, arguments = app
    tag = f"{feature(home)}-{name.split()[0].lower()}"
    cache = f"{work}/cache-{tag}"
    cached = [executable(work, build, home, app, cache, f"{work}/cached-{tag}")] + arguments
    plain = [executable(work, build, home, app, None, f"{work}/plain-{tag}")] + arguments
    java = [f"{home}/bin/java"] + options + ["-cp", jar, main] + arguments
    by_hand = [java[0]] + archive_flags_by_hand(home, jar, main, options, arguments, f"{work}/hand-{tag}") + java[1:]
    first_ms, first_cpu = first_run_cost(cached, cache, first_runs)
    samples = race([("java -cp", java, 0), ("java -cp, archive flags by hand", by_hand, 0),
                    ("generated, cache off", plain, 0), ("generated, cache (later runs)", cached, 0)], rounds)
    java_ms, java_cpu = median_ms(samples["java -cp"]), median_cpu_ms(samples["java -cp"])
    print(f"{name}, Java {feature(home)}: median of {rounds} alternating rounds")
    print(f"  {'command':34} {'wall ms':>8} {'/java':>6} {'CPU ms':>7} {'/java':>6}")
    for label, runs in samples.items():
        ms, cpu = median_ms(runs), median_cpu_ms(runs)
        print(f"  {label:34} {ms:8.1f} {ms / java_ms:6.2f} {cpu:7.1f} {cpu / java_cpu:6.2f}")
    print(f"  {'generated, first run (creates it)':34} {first_ms:8.1f} {first_ms / java_ms:6.2f}"
          f" {first_cpu:7.1f} {first_cpu / java_cpu:6.2f}   (median of {first_runs})")
    print()


def main():
    work, build, rounds, first_runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    for home in sys.argv[5:]:
        for app in applications(work):
            measure(work, build, home, app, rounds, first_runs)


if __name__ == "__main__":
    main()
