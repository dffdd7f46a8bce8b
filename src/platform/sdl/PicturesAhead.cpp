// Pictures decoded ahead on a thread of their own while the program starts.
#include "PicturesAhead.h"

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "../common/Picture.h"
#include "GfxSdl.h"

namespace {

// What names a file's contents well enough for a few hundred milliseconds:
// the same file, unchanged since it was read (or missing both times).
struct FileIdentity {
    // When false the other fields stay zero, so two lookups of a missing file compare equal.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (stat(picture::NormalisePath(path.c_str()).c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
    }
    return id;
}

// One requested file. The worker fills in the result and sets done; a loader sets taken. Both do
// so under the batch's mutex.
struct Ahead {
    std::string path;
    FileIdentity identity;  // of the file as it was before it was read
    Status status = ERR_FAIL;
    DecodedPicture picture;
    bool done = false;
    bool taken = false;
};

struct Batch {
    std::mutex mutex;
    std::condition_variable decoded;
    std::vector<std::unique_ptr<Ahead>> pictures;
    std::thread worker;
};

Batch& TheBatch() {
    static Batch* batch = new Batch;  // outlives every static object that may load a picture
    return *batch;
}

// Holds the lock only to fetch an entry and to publish its result, so loaders can collect finished
// pictures during a decode. The entry pointer stays valid because EndPicturesAhead joins this
// thread before clearing the list.
void DecodeAll(Batch* batch) {
    for (size_t i = 0;; ++i) {
        Ahead* ahead = nullptr;
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            if (i >= batch->pictures.size()) {
                return;
            }
            ahead = batch->pictures[i].get();
        }
        // Taken before the read: a file replaced while it is being decoded then fails the later
        // comparison instead of passing as current.
        const FileIdentity identity = IdentityOf(ahead->path);
        DecodedPicture picture;
        const Status status = LoadPictureFile(ahead->path.c_str(), &picture);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            ahead->identity = identity;
            ahead->status = status;
            ahead->picture = std::move(picture);
            ahead->done = true;
        }
        batch->decoded.notify_all();
    }
}

}  // namespace

void DecodePicturesAhead(std::vector<std::string> paths) {
    // Also joins the old worker, as assigning to a std::thread that is still joinable would
    // terminate the program.
    EndPicturesAhead();
    Batch& batch = TheBatch();
    {
        std::lock_guard<std::mutex> lock(batch.mutex);
        for (std::string& path : paths) {
            auto ahead = std::make_unique<Ahead>();
            ahead->path = std::move(path);
            batch.pictures.push_back(std::move(ahead));
        }
    }
    if (!batch.pictures.empty()) {
        batch.worker = std::thread(DecodeAll, &batch);
    }
}

Status LoadPictureFileAhead(const char* path, DecodedPicture* out) {
    // Null arguments go straight through, so the caller gets LoadPictureFile's own answer.
    if (path == nullptr || out == nullptr) {
        return LoadPictureFile(path, out);
    }
    Batch& batch = TheBatch();
    std::unique_lock<std::mutex> lock(batch.mutex);
    for (const std::unique_ptr<Ahead>& ahead : batch.pictures) {
        // A path listed twice has two entries, and a second request gets the second one.
        if (ahead->taken || ahead->path != path) {
            continue;
        }
        // Marked before the wait, which releases the mutex: another caller asking for the same
        // path meanwhile must not claim this entry.
        ahead->taken = true;
        batch.decoded.wait(lock, [&ahead] { return ahead->done; });
        if (!(ahead->identity == IdentityOf(ahead->path))) {
            break;  // changed since it was read: read again
        }
        *out = std::move(ahead->picture);
        return ahead->status;
    }
    // Released before the slow load, so the worker can go on publishing.
    lock.unlock();
    return LoadPictureFile(path, out);
}

void EndPicturesAhead() {
    Batch& batch = TheBatch();
    if (batch.worker.joinable()) {
        // Joined before the mutex is taken, because the worker needs that mutex to finish.
        batch.worker.join();
    }
    std::lock_guard<std::mutex> lock(batch.mutex);
    batch.pictures.clear();
}
