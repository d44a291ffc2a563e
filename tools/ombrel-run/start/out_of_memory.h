#pragma once

/*
 * Running out of memory ends the launcher with status 125 and "out of
 * memory", never with a signal, even where no exception can be thrown:
 * when the very first allocations fail, libstdc++'s emergency pool for
 * exceptions is empty, and a throw ends in std::terminate.
 */

/* the message, on standard error, async-signal-safe */
void write_out_of_memory();

/* a terminate handler that tells memory running out from other reasons,
 * which go on to the handler before it */
void end_out_of_memory_without_a_signal();
