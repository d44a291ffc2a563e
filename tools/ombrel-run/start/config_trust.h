#pragma once

/*
 * Whom a configuration file is trusted from when the launcher runs
 * privileged: the configuration chooses what runs with the launcher's
 * rights, so only root and the real user may be able to change it, the
 * rule sshd's StrictModes, sudo and cron apply to their files.
 */

#include <string>
#include <sys/stat.h>

/*
 * The file of status 'file', found in the directory open on 'dir_fd' (named
 * 'dir' in messages): refused, with 'error' saying why and how to mend
 * it, when it is not owned by root or the real user, when its group or
 * others can write it, or when the directory is not owned by them or
 * others can write it and it has no sticky bit
 */
bool trusted_config(int dir_fd, std::string const &dir, struct stat const &file,
                    std::string &error);

/* the rule itself, for every file the launcher takes what it runs from:
 * whether 'owner' is root or the real user */
bool trusted_owner(uid_t owner);

/* ... and whether others than the owner can change the entry of status
 * 'st': write the file, or replace what the directory holds */
bool others_can_change(struct stat const &st);
