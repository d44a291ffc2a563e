#pragma once

/*
 * The component cannot be given the arguments and environment that its
 * configuration asks for: rather than run 'main' with fewer, it stops.
 */
[[noreturn]] void out_of_memory();
