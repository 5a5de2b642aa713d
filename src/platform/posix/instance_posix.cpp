#include "platform/instance.h"

#include "platform/files.h"
#include "platform/folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Messages are short names; anything longer is not ours.
constexpr size_t kMaxMessage = 512;
// Bounds the work of one poll when many messages are queued.
constexpr int kMaxMessagesPerPoll = 64;

// A folder fit to hold the lock: ours, and not writable by everybody.
bool IsOwnFolder(const std::string& folder)
{
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & S_IWOTH) == 0;
}

// Creates the missing levels of folder with mode 0700.
void MakePrivateFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
    {
        mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    mkdir(folder.c_str(), 0700);
}

// The per-user data folder: what two instances would overwrite is there, so
// the lock is too. Two sessions with runtime folders of their own (a second
// login, a sandbox) still share it. The runtime folder serves only where the
// data folder cannot hold the lock.
std::string LockFolder()
{
    std::string folder = UserDataFolder();
    if (!folder.empty())
    {
        MakePrivateFolders(folder);
        if (IsOwnFolder(folder))
            return folder;
    }
    folder = RuntimeFolder();
    return !folder.empty() && IsOwnFolder(folder) ? folder : std::string();
}

bool MakeAddress(const std::string& path, sockaddr_un& addr)
{
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

} // namespace

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::Acquire(const std::string& name)
{
    if (mLockFd >= 0)
        return true;
    mSocketPath.clear();
    std::string folder = IsBareFileName(name) ? LockFolder() : std::string();
    if (folder.empty())
        return true;
    std::string lockPath = folder + "/" + name + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    mSocketPath = folder + "/" + name + ".sock";
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int err = errno;
        close(fd);
        return err != EWOULDBLOCK;
    }
    mLockFd = fd;

    // Holding the lock, any socket left at the path is stale.
    sockaddr_un addr;
    if (!MakeAddress(mSocketPath, addr))
        return true;
    int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock < 0)
        return true;
    int on = 1;
    unlink(mSocketPath.c_str());
    if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        setsockopt(sock, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
    {
        close(sock);
        return true;
    }
    chmod(mSocketPath.c_str(), 0600);
    mSocketFd = sock;
    return true;
}

void InstanceLock::Release()
{
    if (mSocketFd >= 0)
    {
        close(mSocketFd);
        unlink(mSocketPath.c_str());
        mSocketFd = -1;
    }
    if (mLockFd >= 0)
    {
        close(mLockFd);
        mLockFd = -1;
    }
    mSocketPath.clear();
}

bool InstanceLock::NotifyFirst(const std::string& message)
{
    sockaddr_un addr;
    if (mLockFd >= 0 || message.size() > kMaxMessage || !MakeAddress(mSocketPath, addr))
        return false;
    int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    ssize_t sent = sendto(sock, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    close(sock);
    return sent == ssize_t(message.size());
}

bool InstanceLock::PollNotify(const std::string& message)
{
    if (mSocketFd < 0)
        return false;
    bool arrived = false;
    for (int i = 0; i < kMaxMessagesPerPoll; ++i)
    {
        char buf[kMaxMessage + 1];
        iovec iov{buf, sizeof buf};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(mSocketFd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || size_t(n) > kMaxMessage)
            continue;
        bool sameUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
                c->cmsg_len >= CMSG_LEN(sizeof(ucred)))
            {
                ucred cred;
                memcpy(&cred, CMSG_DATA(c), sizeof cred);
                sameUser = cred.uid == getuid();
            }
        }
        if (sameUser && (message.empty() || message == std::string(buf, size_t(n))))
            arrived = true;
    }
    return arrived;
}

} // namespace platform
