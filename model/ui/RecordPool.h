#pragma once
// The memory of the node records of widget trees. A tree holds many small JSON pieces
// (member names, small objects); the general allocator rounds each up and adds a header,
// which more than doubles their size. The pool hands out blocks in 8-byte size classes
// from large slabs and keeps freed blocks for reuse, so a rebuilt tree reuses the memory
// of the tree it replaces.
//
// Core objects live on the main thread: records (and copies made from them) are made and
// freed there.
#include "core/Json.h"

#include <cstddef>
#include <vector>

namespace veltra {

class RecordPool final : public json::memory_resource {
public:
    RecordPool() = default;
    ~RecordPool() override;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // The pool of widget tree records (lives as long as the process).
    static json::storage_ptr storage();

    std::size_t slabBytes() const { return m_slabs.size() * kSlabBytes; }

private:
    static constexpr std::size_t kGrain = 8;
    static constexpr std::size_t kLargest = 512;  // larger blocks come from the general allocator
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    void* do_allocate(std::size_t bytes, std::size_t align) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override;
    bool do_is_equal(const json::memory_resource& other) const noexcept override { return this == &other; }

    struct FreeBlock {
        FreeBlock* next;
    };
    // Blocks of 16-byte alignment (tables, values) are kept apart from the others, so a
    // reused block always has the alignment it was carved with.
    FreeBlock* m_free[kLargest / kGrain] = {};
    FreeBlock* m_free16[kLargest / 16] = {};
    std::vector<char*> m_slabs;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

}  // namespace veltra
