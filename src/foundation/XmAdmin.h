#pragma once
// Whether the program runs with administrator rights.
#include <cstdint>

// The access token of the calling thread (or of the process) holds the
// built-in group with this relative id, and not only for denying.
bool IsGroupMember(uint32_t relativeGroupId);
// Member of the built-in Administrators group: under user account control
// only an elevated process is.
bool IsAdministrator();
