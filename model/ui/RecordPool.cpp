#include "model/ui/RecordPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace veltra {

RecordPool::~RecordPool() {
    for (char* slab : m_slabs) ::operator delete(slab);
}

#if defined(__SANITIZE_ADDRESS__)
#define VELTRA_RECORD_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRA_RECORD_POOL_OFF 1
#endif
#endif

json::storage_ptr RecordPool::storage() {
#ifdef VELTRA_RECORD_POOL_OFF
    // Under the address sanitizer every record has its own allocation, so a use after
    // free is caught instead of landing in a reused block.
    return {};
#else
    // Never destroyed: records may outlive every other static.
    static RecordPool* pool = new RecordPool;
    return json::storage_ptr(pool);
#endif
}

void* RecordPool::do_allocate(std::size_t bytes, std::size_t align) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest || align > 16) return ::operator new(bytes, std::align_val_t(std::max(align, kGrain)));
    const bool wide = align > kGrain;
    const std::size_t grain = wide ? 16 : kGrain;
    const std::size_t size = (bytes + grain - 1) / grain * grain;
    FreeBlock*& head = wide ? m_free16[size / 16 - 1] : m_free[size / kGrain - 1];
    if (head) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    if (wide && reinterpret_cast<std::uintptr_t>(m_cursor) % 16 != 0) m_cursor += kGrain;
    if (m_cursor > m_end || static_cast<std::size_t>(m_end - m_cursor) < size) {
        // The rest of the old slab is a few bytes at most: it is given up. Slabs come
        // from operator new, aligned for any fundamental type.
        m_slabs.push_back(static_cast<char*>(::operator new(kSlabBytes)));
        m_cursor = m_slabs.back();
        m_end = m_cursor + kSlabBytes;
    }
    void* p = m_cursor;
    m_cursor += size;
    return p;
}

void RecordPool::do_deallocate(void* p, std::size_t bytes, std::size_t align) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest || align > 16) {
        ::operator delete(p, std::align_val_t(std::max(align, kGrain)));
        return;
    }
    const bool wide = align > kGrain;
    const std::size_t grain = wide ? 16 : kGrain;
    const std::size_t size = (bytes + grain - 1) / grain * grain;
    FreeBlock*& head = wide ? m_free16[size / 16 - 1] : m_free[size / kGrain - 1];
    auto* block = static_cast<FreeBlock*>(p);
    block->next = head;
    head = block;
}

}  // namespace veltra
