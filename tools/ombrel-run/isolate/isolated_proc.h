#pragma once

/*
 * The isolated /proc, where the launcher left it to the part inside (it
 * made the root itself, view_tree.h): a proc file system of the
 * component's PID namespace, as bubblewrap mounts one, with the entries
 * that are the whole machine's (read_only_in_proc, isolated_view.h) bound
 * read-only onto themselves and /proc/sys/fs/binfmt_misc covered by an
 * empty read-only tmpfs. Mounted from inside the PID namespace, which a
 * proc file system shows, while the part still holds CAP_SYS_ADMIN; it
 * drops every capability right after.
 */

#include <string>

/*
 * Whether the part inside mounts /proc where the launcher made the root:
 * not in a launcher built with AddressSanitizer, whose runtime reads its
 * options and the program's name from /proc before main; bubblewrap
 * mounts it then
 */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool part_mounts_proc = false;
#elif defined(__has_feature)
constexpr bool part_mounts_proc = !__has_feature(address_sanitizer);
#else
constexpr bool part_mounts_proc = true;
#endif

/* whether /proc holds no proc file system yet */
bool proc_left_to_mount();

/* the isolated /proc mounted; false and 'error' when it cannot be */
bool mount_isolated_proc(std::string &error);
