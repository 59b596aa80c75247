/**
 * The one way the page reaches the host. Nothing else in the UI touches the injected globals.
 *
 * Bridge
 *   hasHostBridge(): boolean                      true inside the host window
 *   invoke(command, args?, options?)              any host command or "plugin:<plugin>|<command>" key;
 *                                                 rejects with the host's error text (a string), or with
 *                                                 NO_BRIDGE_ERROR outside the host window
 *   transformCallback(fn, once?) / convertFileSrc(path)
 *
 * Host commands (./commands)
 *   openSomething(path)  getBedrockWindowsVersions()  packagePack({path, finalFilePath, excludedFolders?, excludedFiles?})
 *   getSessionUuid()  getDeviceUniqueId()  bringToFront()
 *   copyFolderCommand({sourcePath, targetPath, pathToReplace?, bpFolderName?, rpFolderName?})
 *   decompressZipFile({filePath, fileTargetPath, deleteFile, pathToReplace?})
 *   decompressAddonZipFile({..., bpFolderName?, rpFolderName?})
 *
 * Plugins, as namespaces, with the command key and argument object each sends:
 *   fs.exists(path, o?)            plugin:fs|exists           {path, options}
 *   fs.mkdir(path, o?)             plugin:fs|mkdir            {path, options: {recursive?}}
 *   fs.create(path, o?)            plugin:fs|create           {path, options} -> null (the file is made or emptied)
 *   fs.readFile(path, o?)          plugin:fs|read_file        {path, options} -> Uint8Array (host answers bytes)
 *   fs.readTextFile(path, o?)      plugin:fs|read_text_file   {path, options} -> string (bytes or text accepted)
 *   fs.writeFile(path, bytes, o?)  plugin:fs|write_file       body = bytes; headers {path: URI-encoded, options: JSON}
 *   fs.writeTextFile(path, s, o?)  plugin:fs|write_text_file  body = UTF-8 bytes; same headers
 *   fs.remove(path, o?)            plugin:fs|remove           {path, options: {recursive?}}
 *   fs.rename(old, new, o?)        plugin:fs|rename           {oldPath, newPath, options}
 *   fs.readDir(path, o?)           plugin:fs|read_dir         {path, options} -> [{name, isDirectory, isFile, isSymlink}]
 *   fs.stat(path, o?)              plugin:fs|stat             {path, options} -> FileInfo (mtime as Date)
 *   path.appDataDir()              plugin:path|resolve_directory {directory: 14}
 *   path.appLocalDataDir()         plugin:path|resolve_directory {directory: 15}
 *   path.downloadDir()             plugin:path|resolve_directory {directory: 7}
 *   path.join(...parts)            plugin:path|join           {paths}
 *   path.sep() / path.delimiter()  injected, no command
 *   dialog.open(o)                 plugin:dialog|open         {options}
 *   dialog.save(o)                 plugin:dialog|save         {options}
 *   dialog.confirm(msg, o)         plugin:dialog|confirm      {message, title, kind, okButtonLabel, cancelButtonLabel}
 *   os.platform/arch/version/type/family/eol/exeExtension()   injected, no command
 *   os.locale()                    plugin:os|locale           {}
 *   os.hostname()                  plugin:os|hostname         {}  (refused by the host's policy)
 *   app.getVersion/getName/getShellVersion()  plugin:app|version, name, shell_version  {}
 *   currentWindow.isMaximized/minimize/toggleMaximize/isFullscreen/close/isFocused/show/startDragging/
 *     internalToggleMaximize()     plugin:window|<command>    {label: "main"}
 *   currentWindow.setFullscreen(v) plugin:window|set_fullscreen {label: "main", value}
 *   currentWindow.onResized(fn)    events.listen(RESIZE_EVENT, fn, {target: {kind: "Window", label: "main"}})
 *   events.listen(event, fn, o?)   plugin:event|listen        {event, target (default {kind: "Any"}), handler: callback id}
 *                                  -> unlisten(): plugin:event|unlisten {event, eventId}
 *   updater.check(o?)              plugin:updater|check       {...options} -> Update | null
 *   update.downloadAndInstall(fn)  plugin:updater|download_and_install {onEvent: "__CHANNEL__:<callback id>", rid}
 *   relaunch()                     plugin:process|restart     {}
 *   hostLog(level, message)        plugin:log|log             {level, message}   (levels: HostLogLevel)
 *   writeClipboardText(text)       plugin:clipboard-manager|write_text {text}
 *   shellOpen(path, with?)         plugin:shell|open          {path, with}
 *   sendCrashEnvelope(envelope)    plugin:sentry|envelope     {envelope}
 *   sendCrashBreadcrumb(b)         plugin:sentry|breadcrumb   {breadcrumb}
 *
 * Tests install ./fake-bridge instead of the host.
 */
export {
  hasHostBridge,
  invoke,
  transformCallback,
  convertFileSrc,
  NO_BRIDGE_ERROR,
  type InvokeArgs,
  type InvokeOptions,
  type InjectedOsInfo,
  type InjectedPathInfo,
} from "./bridge";
export * from "./commands";
export * as fs from "./fs";
export type { DirEntry, FileInfo, WriteFileOptions, MkdirOptions, RemoveOptions } from "./fs";
export * as path from "./path";
export { BaseDirectory, type BaseDirectoryCode } from "./path";
export * as dialog from "./dialog";
export type { DialogFilter, OpenDialogOptions, SaveDialogOptions, ConfirmDialogOptions } from "./dialog";
export * as os from "./os";
export * as app from "./app";
export * as currentWindow from "./window";
export { MAIN_WINDOW_LABEL, RESIZE_EVENT, type PhysicalSize } from "./window";
export * as events from "./event";
export type { HostEvent, UnlistenFn, EventTarget } from "./event";
export * as updater from "./updater";
export type { Update, DownloadEvent } from "./updater";
export { relaunch } from "./process";
export { hostLog, HostLogLevel, LOG_EVENT, type HostLogLevelCode, type HostLogRecord } from "./log";
export { writeClipboardText } from "./clipboard";
export { shellOpen } from "./shell";
export { sendCrashEnvelope, sendCrashBreadcrumb } from "./sentry";
