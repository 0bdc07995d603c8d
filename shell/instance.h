// The single-instance guard: three named locks (the start-up lock "movane1", the
// per-runtime lock named after the module path and the per-folder lock named after the
// application folder) and the request that brings a running instance to the front.
#pragma once
#include <string>

// Engine forms of a host path: CP932 when it has one, ASCII letters lowered, '/'
// turned into '\'. The folder form ends with '\'.
std::string engineFormOfPath(const std::string& hostPath);
std::string engineFormOfFolder(const std::string& hostFolder);
// Every '\' replaced by ':' (the second byte of a double-byte character untouched).
std::string instanceNameOf(const std::string& enginePath);

// Sets modulePathName, applicationFolderName, instanceName and folderInstanceName.
// moduleHostPath: the runtime's path (for a title folder: the folder plus "movane").
void buildInstanceNames(const std::string& moduleHostPath, const std::string& folderHostPath);

enum InstanceResult : int {
    instanceOwned = 0,   // the lock is ours
    instanceRunning = 1, // another instance holds it
};

// Takes "movane1". instanceRunning also when it cannot be created.
int takeStartupLock();
void releaseStartupLock();
// Takes the per-runtime lock (instanceName); when it is held (or cannot be made) asks
// the running instance to come forward and returns instanceRunning.
int takeModuleLock();
// The same for the per-folder lock (folderInstanceName); on success the per-runtime
// lock is released: the folder lock is the guard from then on.
int takeFolderLock();
// Releases every lock held and stops listening for activation requests.
void releaseInstanceMutexes();

// Sends the activation request to the instance holding that name's lock.
void activateRunningInstance(const std::string& name);
// Starts listening for activation requests addressed to instanceName.
void listenForActivation();
// True when a second instance asked us to come forward since the last call.
bool pollActivationRequest();
