#pragma once

/* the project's own host.h, which vireon's must not hide */
namespace Project { inline char const *host_origin = "the project's platform/host.h"; }
