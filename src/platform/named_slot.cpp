/*
 * Keeps a map from names to pointers behind one mutex, built on first use as a function-local
 * static. Storing null erases the entry, so an unset name and a cleared one both read as null.
 */
#include "platform/named_slot.h"

#include <mutex>
#include <unordered_map>

namespace platform
{

namespace
{

struct SlotTable
{
    std::mutex mutex;
    std::unordered_map<std::string, void*> slots;
};

SlotTable& Table()
{
    static SlotTable table;
    return table;
}

} // namespace

void* GetNamedSlot(const std::string& name)
{
    SlotTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.slots.find(name);
    return it == t.slots.end() ? nullptr : it->second;
}

void SetNamedSlot(const std::string& name, void* value)
{
    SlotTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (value)
        t.slots[name] = value;
    else
        t.slots.erase(name);
}

} // namespace platform
