// The names of a setter's tests.
#include "test_names.h"

#include "platform.h"

#include <cstdio>
#include <cstring>

// Whether the name ends in `suffix` after a NAME that is not empty: a
// folder's name does not count.
static bool ends_after_a_name(const char *name, std::size_t length, std::size_t suffix)
{
    return length > suffix && name[length - suffix - 1] != path_separator &&
           name[length - suffix - 1] != '/';
}

bool named_as_input(const char *name)
{
    const std::size_t length = std::strlen(name);
    return ends_after_a_name(name, length, 3) && std::strcmp(name + length - 3, ".in") == 0;
}

bool named_as_input_but_for_case(const char *name)
{
    const std::size_t length = std::strlen(name);
    return ends_after_a_name(name, length, 3) && name[length - 3] == '.' &&
           (name[length - 2] == 'i' || name[length - 2] == 'I') &&
           (name[length - 1] == 'n' || name[length - 1] == 'N') && !named_as_input(name);
}

NumberedName numbered_input(std::int64_t k)
{
    NumberedName name;
    (void)std::snprintf(name.bytes, sizeof name.bytes, ".%lld.in", static_cast<long long>(k));
    return name;
}

NumberedName numbered_answer(std::int64_t k)
{
    NumberedName name;
    (void)std::snprintf(name.bytes, sizeof name.bytes, ".%lld.out", static_cast<long long>(k));
    return name;
}
