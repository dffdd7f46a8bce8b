// The browser build decodes every picture where it is loaded: the page has
// no thread to decode them ahead on, and its data is already in memory.
#include "../GfxSdl.h"
#include "../PicturesAhead.h"

void DecodePicturesAhead(std::vector<std::string> /*paths*/) {}

Status LoadPictureFileAhead(const char* path, DecodedPicture* out) {
    return LoadPictureFile(path, out);
}

void EndPicturesAhead() {}
