#pragma once

/* bubblewrap's fixed path: never looked up, whoever runs the launcher */
#ifndef OMBREL_RUN_BWRAP
#define OMBREL_RUN_BWRAP "/usr/bin/bwrap"
#endif
