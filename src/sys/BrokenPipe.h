// Writes to a pipe whose reader is gone (a '|command' target that exited, a closed terminal
// pipe) must fail with EPIPE instead of ending the process with SIGPIPE.
#pragma once

// Gives SIGPIPE a handler that does nothing, unless it is ignored already. A handler rather
// than SIG_IGN: programs started later get the default action back, as they would from java.
void SurviveBrokenPipes();
