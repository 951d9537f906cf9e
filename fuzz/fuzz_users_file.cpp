// Dorvi's users file as a damaged or hand-edited file may hold it.  A file
// that fails its checks adds no account; the accounts of one that passes,
// written again and read back, are the same accounts.
#include "FuzzSupport.h"
#include "launcher/UserInfo.h"
#include "launcher/UsersFile.h"

namespace {

USER_INFO Account(const char* name, const char* password, const char* rights) {
  USER_INFO user;
  user.Name = name;
  user.PasswordDigest = PasswordDigest(QByteArray(password));
  for (int i = 0; i < USER_INFO::kRightCount; ++i) user.Rights[i] = rights[i] == '1' ? 1 : 0;
  user.Description = "lab";
  return user;
}

void Reset() {
  UserTable.clear();
  const USER_INFO system = Account("SYSTEM", "admin", "000000000");
  UserTable[system.Name] = system;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UsersFilePath = fuzz::ScratchPath("userdata.dat");
  fuzz::Initialize([](const QString& folder) {
    UserTable.clear();
    for (const USER_INFO& user : {Account("SYSTEM", "admin", "000000000"), Account("analyst", "a1", "000011111")})
      UserTable[user.Name] = user;
    UserTable["analyst"].Template = QByteArray(300, 'T');
    fuzz::WriteSeed(folder, "userdata.dat", UsersFileBytes());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reset();
  const QByteArray before = UsersFileBytes();
  fuzz::WriteInput("userdata.dat", data, size);
  if (ReadUsersFile() != 0) {
    FUZZ_CHECK(UsersFileBytes() == before);
    return 0;
  }
  const QByteArray read = UsersFileBytes();
  FUZZ_CHECK(WriteUsersFile());
  UserTable.clear();
  FUZZ_CHECK(ReadUsersFile() == 0);
  FUZZ_CHECK(UsersFileBytes() == read);
  return 0;
}
