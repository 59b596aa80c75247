// Installs the fake host bridge in a page before its own scripts run; the test steers it as window.__fakeBridge.
import { installFakeBridge, type FakeBridgeOptions } from "../../host/fake-bridge";

const scope = window as unknown as { __fakeBridgeOptions?: FakeBridgeOptions; __fakeBridge?: unknown };
scope.__fakeBridge = installFakeBridge(scope.__fakeBridgeOptions ?? {});
