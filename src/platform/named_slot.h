#pragma once
// Process-wide named pointer slots. They stand in for a named shared-memory
// cell: the pointer is only meaningful inside this process, so nothing is
// shared with other processes.

#include <string>

namespace platform
{

// The pointer stored under name, or null.
void* GetNamedSlot(const std::string& name);
// Stores a pointer under name; null clears the slot. Thread-safe.
void SetNamedSlot(const std::string& name, void* value);

} // namespace platform
