#pragma once
// Which OpenGL rasteriser this display offers, asked without loading OpenGL
// into the game: a small program beside the game (tumbaroo_glprobe) creates a
// hidden OpenGL window and prints GL_RENDERER. Loading Mesa and LLVM into the
// game only to learn that they rasterise in software would cost the game tens
// of megabytes for the rest of its run.
#include <string>

// GL_RENDERER of a context made in this process (what the probe program runs);
// empty when no OpenGL context can be made. Needs SDL's video initialised.
std::string QueryGlRendererHere();

// GL_RENDERER as the probe program beside the running executable reports it.
// Falls back to QueryGlRendererHere() when there is no such program or it does
// not answer within a few seconds.
std::string QueryGlRenderer();

// True when a GL_RENDERER text names a software rasteriser (llvmpipe and the like).
bool IsSoftwareGlRenderer(const std::string& renderer);
