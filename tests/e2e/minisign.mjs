// A minisign key pair and signatures made with Node's Ed25519 and BLAKE2b, for the updater tests.
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";

export function makeSigningKey() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  const publicFile = `untrusted comment: minisign public key ${keyId.toString("hex").toUpperCase()}\n${Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64")}\n`;
  return {
    /** The Base64 text of the public-key file, as the updater's setting holds it. */
    pubkey: Buffer.from(publicFile).toString("base64"),
    /** The Base64 text of a prehashed minisign signature file of the bytes, as the update answer carries it. */
    signatureOf(bytes) {
      const signature = sign(null, createHash("blake2b512").update(bytes).digest(), privateKey);
      const trusted = "timestamp:1765000000\tfile:kestovar";
      const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
      const file = [
        "untrusted comment: signature from a test key",
        Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64"),
        `trusted comment: ${trusted}`,
        global.toString("base64"),
        "",
      ].join("\n");
      return Buffer.from(file).toString("base64");
    },
  };
}
