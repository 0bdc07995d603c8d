// Instance names and locks. The locks are lock files held with flock (the system frees
// them with the process); the activation request is a datagram to the instance name.
#include "shell/instance.h"

#include "engine/engine_state.h"
#include "formats/sjis.h"
#include "platform/instance_lock.h"
#include "platform/instance_notify.h"
#include "platform/textconv.h"

namespace {
InstanceLock startupLock;
InstanceLock moduleLock;
InstanceLock folderLock;
ActivationListener activationListener;

// Every runtime uses this one name, so only one engine at a time can be between takeStartupLock
// and releaseStartupLock, whatever title it plays.
constexpr const char* startupLockName = "movane1";

// Any result other than instanceLockTaken, whether the lock is held elsewhere or could not be
// made, counts as instanceRunning.
int takeNamedLock(const std::string& name, InstanceLock& lock)
{
    return instanceLockTry(name, lock) == instanceLockTaken ? instanceOwned : instanceRunning;
}
}  // namespace

std::string engineFormOfPath(const std::string& hostPath)
{
    std::string text;
    if (utf8ToSjis(hostPath, text) != 0)
        text = hostPath;  // no CP932 form: UTF-8 has no bytes that look like '\' or letters inside a character
    // The step is the character's length, so the trail byte of a double-byte character is never
    // lowered or turned into '\'. For example, "/Games/ABC" becomes "\games\abc".
    for (size_t i = 0; i < text.size(); i += sjisCharLength(text.data(), i, text.size())) {
        // A lead byte that is the last byte has no trail byte, so it is handled like a single
        // byte.
        if (sjisIsLeadByte(uint8_t(text[i])) && i + 1 < text.size())
            continue;
        text[i] = text[i] == '/' ? '\\' : asciiLower(text[i]);
    }
    return text;
}

std::string engineFormOfFolder(const std::string& hostFolder)
{
    std::string text = engineFormOfPath(hostFolder);
    // An empty path becomes "\".
    if (text.empty() || text.back() != '\\')
        text += '\\';
    return text;
}

std::string instanceNameOf(const std::string& enginePath)
{
    std::string name = enginePath;
    // Stepping by character length keeps a trail byte that equals '\' unchanged. For example,
    // "\home\a\movane" becomes ":home:a:movane".
    for (size_t i = 0; i < name.size(); i += sjisCharLength(name.data(), i, name.size()))
        if (name[i] == '\\')
            name[i] = ':';
    return name;
}

void buildInstanceNames(const std::string& moduleHostPath, const std::string& folderHostPath)
{
    // The instance names are built from the engine forms, so those forms are set first.
    modulePathName = engineFormOfPath(moduleHostPath);
    applicationFolderName = engineFormOfFolder(folderHostPath);
    instanceName = instanceNameOf(modulePathName);
    folderInstanceName = instanceNameOf(applicationFolderName);
}

int takeStartupLock() { return takeNamedLock(startupLockName, startupLock); }
void releaseStartupLock() { instanceLockRelease(startupLock); }

int takeModuleLock()
{
    if (takeNamedLock(instanceName, moduleLock) == instanceOwned)
        return instanceOwned;
    // The running holder is asked to come forward before this instance gives up.
    activateRunningInstance(instanceName);
    return instanceRunning;
}

int takeFolderLock()
{
    if (takeNamedLock(folderInstanceName, folderLock) != instanceOwned) {
        activateRunningInstance(instanceName);
        return instanceRunning;
    }
    // The per-runtime lock is dropped only after the folder lock is held, so at no point is
    // neither lock held.
    instanceLockRelease(moduleLock);
    return instanceOwned;
}

void releaseInstanceMutexes()
{
    instanceLockRelease(startupLock);
    instanceLockRelease(moduleLock);
    instanceLockRelease(folderLock);
    activationClose(activationListener);
}

void activateRunningInstance(const std::string& name) { activationSend(name); }

void listenForActivation() { activationListen(instanceName, activationListener); }

bool pollActivationRequest() { return activationPoll(activationListener); }
