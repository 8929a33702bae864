/*
 * Answers group questions from an access token: it builds the SID of a built-in group and searches
 * the token's group list for it.
 */
#include "foundation/XmAdmin.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "rtl/SysUtils.h"

bool IsGroupMember(uint32_t relativeGroupId) {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    // ERROR_NO_TOKEN means the thread is not impersonating, so the process token decides. Other
    // failures here answer false, whereas those further down raise.
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  }
  std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, relativeGroupId, 0, 0, 0, 0, 0, 0, &sid))
    RaiseLastOSError();
  std::unique_ptr<void, decltype(&FreeSid)> sidGuard(sid, &FreeSid);
  DWORD size = 0;
  // Called without a buffer, this must fail with ERROR_INSUFFICIENT_BUFFER; it serves only to
  // learn the size.
  if (GetTokenInformation(token, TokenGroups, nullptr, 0, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    RaiseLastOSError();
  std::vector<uint8_t> buffer(size);
  if (!GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) RaiseLastOSError();
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  // A deny-only entry, as Administrators is in an unelevated administrator's token, does not count
  // as membership.
  for (DWORD i = 0; i < groups->GroupCount; ++i)
    if (EqualSid(groups->Groups[i].Sid, sid)) return !(groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY);
  return false;
}

bool IsAdministrator() { return IsGroupMember(DOMAIN_ALIAS_RID_ADMINS); }
