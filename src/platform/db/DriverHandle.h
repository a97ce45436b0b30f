#pragma once
#include <QVariant>
#include <initializer_list>

namespace db {

// The pointer a driver hands out as its handle (connection, statement or result), when the handle
// holds one of the pointer types named; null otherwise.
template <class T> T* driverHandle(const QVariant& handle, std::initializer_list<const char*> typeNames)
{
    if (!handle.isValid())
        return nullptr;
    for (const char* name : typeNames)
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<T* const*>(handle.constData());
    return nullptr;
}

} // namespace db
