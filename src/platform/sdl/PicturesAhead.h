#pragma once
// Pictures decoded ahead: while the program starts (SDL's video, the X
// connection, the window), a thread of their own reads and decodes the
// pictures the first frames need, so the render set-up that loads them only
// makes their textures. The device asks for a picture through
// LoadPictureFileAhead, which gives the picture decoded ahead when it is the
// same file, and otherwise decodes it there and then: its answer is always
// what LoadPictureFile gives, so every report stays as it was.
#include <string>
#include <vector>

#include "platform/Status.h"

struct DecodedPicture;  // GfxSdl.h

// Starts decoding these files, in this order (paths as LoadPictureFile takes
// them, relative to the working directory of this moment). A batch still
// running is finished and forgotten first.
void DecodePicturesAhead(std::vector<std::string> paths);

// LoadPictureFile(path, out), served by the picture decoded ahead for `path`
// when there is one that was not yet taken and the file is still the one
// decoded (same device, inode, size and modification time); waits for its
// decoding when it is still under way. Each picture decoded ahead is given once.
Status LoadPictureFileAhead(const char* path, DecodedPicture* out);

// Waits for the decoding thread and drops what was not taken (before the
// program's shutdown).
void EndPicturesAhead();
