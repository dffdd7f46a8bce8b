#include "datagen.h"
namespace datagen {
void AddSoundJobs(std::vector<Job>&) {}
}  // namespace datagen
