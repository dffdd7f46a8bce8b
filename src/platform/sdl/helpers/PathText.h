#pragma once
// Paths in the texts the player reads. The game joins its file names to the
// start-up directory with a backslash ("/home/me/tumbaroo\SeaSaw2.dds"); our
// file operations take either separator, but a box shows such a path with
// the platform's own, "/home/me/tumbaroo/SeaSaw2.dds".
#include <string>
#include <string_view>

// `text` with every backslash that separates the parts of a path shown as '/':
// one inside a word that also holds a '/', or one that begins a word and is
// followed by a name ("\CircusBack2.bmp"). Other backslashes stay.
std::string PathsWithSlashes(std::string_view text);
