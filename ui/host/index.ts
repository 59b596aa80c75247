/**
 * The one way the page reaches the host. Nothing else in the UI touches the injected globals.
 *
 * The bindings call the global API the host injects (window.__KESTOVAR__, from src/shell/scripts/*.js),
 * where each command's key, arguments and headers are written; here they get types, defaults and
 * conversions. Commands no script offers are sent by key through invoke.
 *
 * Bridge (./bridge)
 *   hasHostBridge(): boolean                      true inside the host window
 *   invoke(command, args?, options?)              a command by its key; rejects with the host's error text
 *                                                 (a string), or with NO_BRIDGE_ERROR outside the host window
 *   convertFileSrc(path)                          the "asset:" address of a local file
 *   injectedProductServiceUrl()                   the product web service's address for this run, from the host
 *
 * Host commands (./commands), by key through invoke
 *   The file commands (packagePack, copyFolderCommand, decompress*) answer true, or a HostFailure {reason, values}
 *   (./failure) naming why not; they reject only on malformed arguments
 *   openSomething(path)  getBedrockWindowsVersions()  packagePack({path, finalFilePath, excludedFolders?, excludedFiles?})
 *   getSessionUuid()  getDeviceUniqueId()  bringToFront()
 *   copyFolderCommand({sourcePath, targetPath, pathToReplace?, bpFolderName?, rpFolderName?, leftOutFolders?})
 *   decompressZipFile({filePath, fileTargetPath, deleteFile, pathToReplace?, entriesBelow?, leftOut?, leftOutFolders?})
 *   decompressAddonZipFile({..., bpFolderName?, rpFolderName?})
 *   extractImportArchive(args, addon)   either extraction, answering {extracted, failure, leftOut: [{name, reason}]}
 *   readFileRange({path, offset, length})  keepArchiveCopy({filePath, targetPath})
 *   unpackNestedArchives({filePath, targetPath})   null once written, or {entry, reason}
 *
 * Plugins, as namespaces, and the script each calls
 *   fs.*              fs.js       stat answers its times as Date objects
 *   path.*            core.js     appDataDir/appLocalDataDir/downloadDir resolve folders 14/15/7; sep/delimiter injected
 *   dialog.*          dialog.js   confirm takes okLabel/cancelLabel
 *   os.*              os.js       the facts are injected, locale and hostname are commands (the host refuses hostname)
 *   app.*             core.js
 *   currentWindow.*   core.js     the window the page runs in
 *   events.listen     core.js     handler gets {event, id, payload}; the unlisten function ends it once
 *   updater.check     updater.js  the update, with downloadAndInstall(onEvent?), or null
 *   relaunch()        process.js
 *   hostLog(level, message)   log.js       levels by name
 *   writeClipboardText(text)  clipboard.js
 *   shellOpen(path, with?)    shell.js
 *   sendCrashEnvelope(envelope) / sendCrashBreadcrumb(b)   plugin:sentry|envelope, breadcrumb by key: the
 *                             crash-report plugin injects a reporter, not a binding
 *   createCrashHandOver(senders)   the crash-report SDK's transport and beforeBreadcrumb over those senders; the
 *                             injected reporter is bundled with the same module
 *
 * Tests install ./fake-bridge instead of the host: it stands in for the host's transport and runs the same scripts.
 */
export { hasHostBridge, invoke, convertFileSrc, injectedProductServiceUrl, NO_BRIDGE_ERROR } from "./bridge";
export * from "./commands";
export { hostFailureOf, UNKNOWN_FAILURE, type HostFailure, type HostOutcome } from "./failure";
export * as fs from "./fs";
export type { DirEntry, FileInfo, WriteFileOptions, MkdirOptions, RemoveOptions } from "./fs";
export * as path from "./path";
export { BaseDirectory, type BaseDirectoryCode } from "./path";
export * as dialog from "./dialog";
export type { DialogFilter, OpenDialogOptions, SaveDialogOptions, ConfirmDialogOptions } from "./dialog";
export * as os from "./os";
export * as app from "./app";
export * as currentWindow from "./window";
export type { PhysicalSize } from "./window";
export * as events from "./event";
export type { HostEvent, UnlistenFn, EventTarget } from "./event";
export * as updater from "./updater";
export type { Update, DownloadEvent } from "./updater";
export { relaunch } from "./process";
export { hostLog, LOG_EVENT, type HostLogLevelName, type HostLogLevelCode, type HostLogRecord } from "./log";
export { writeClipboardText } from "./clipboard";
export { shellOpen } from "./shell";
export { sendCrashEnvelope, sendCrashBreadcrumb } from "./sentry";
export { createCrashHandOver, type CrashHandOver, type CrashSenders } from "./crash-hand-over";
