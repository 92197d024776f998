#pragma once

// Removes the copies "config.ini.XXXXXX" (program folder), "Quillon.conf.XXXXXX" (settings folder),
// "Note.dat.XXXXXX" and "Attain.jpg.XXXXXX" (data folder, names in any case) that a save cut short by a
// crash leaves behind, so they do not pile up. Only regular files of exactly that form
// go. Nothing is removed while another Quillon runs, since its saves may be under way: the first call takes
// a lock that this process then holds until it ends. Returns how many copies were removed.
int RemoveStaleSaveCopies();
