// Key pairs and signatures made with Debian's minisign tool. A signature is
// handed over as the base64 of the tool's signature file, as update answers
// carry it.
//
//   const key = await makeKeyPair(dir, 'other');     // { publicFile, secretFile }
//   const signature = await sign(key, file, 'version:1.2.0');
//   const legacy = await sign(key, file, 'version:1.2.0', { legacy: true, signatureFile });
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function minisign(args) {
  try {
    return await run('minisign', args);
  } catch (error) {
    throw new Error(`minisign ${args[0]} failed: ${error.stderr || error.message}`);
  }
}

// A new key pair in `dir` (secret key without password).
export async function makeKeyPair(dir, name) {
  const key = { publicFile: path.join(dir, `${name}.pub`), secretFile: path.join(dir, `${name}.key`) };
  await minisign(['-G', '-f', '-W', '-p', key.publicFile, '-s', key.secretFile]);
  return key;
}

// The key pair of a directory holding update.pub and update.key.
export function keyPairIn(dir) {
  return { publicFile: path.join(dir, 'update.pub'), secretFile: path.join(dir, 'update.key') };
}

// Signs `file` with the trusted comment, prehashed ("ED") or, with `legacy`,
// over the file itself ("Ed"), into `signatureFile` (by default the file's
// name and .minisig); the base64 of the signature file.
export async function sign(key, file, trustedComment, { legacy = false, signatureFile = `${file}.minisig` } = {}) {
  await minisign([
    '-S', ...(legacy ? ['-l'] : []), '-s', key.secretFile, '-m', file, '-x', signatureFile, '-t', trustedComment,
  ]);
  return (await readFile(signatureFile)).toString('base64');
}
