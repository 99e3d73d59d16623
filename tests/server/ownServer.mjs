// A backend of a test file's own, as an operator runs it: with its limits on (the shared test
// server runs without them, since the whole test run makes its accounts from this one
// machine). It is stopped and its folder removed when the file's tests end, also when they
// fail. Import backend.mjs only after it started: that reads the server's settings.

import { after } from 'node:test';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const backendScript = join(root, 'scripts', 'backend');

// Starts it and answers its run folder and a scratch folder of the file's own.
export function startOwnServer(prefix, extraEnv = {}) {
  const scratch = mkdtempSync(join(tmpdir(), prefix));
  const dir = join(scratch, 'run');
  after(() => {
    spawnSync(backendScript, ['stop', dir], { stdio: 'inherit' });
    rmSync(scratch, { recursive: true, force: true });
  });
  const serverEnv = { ...process.env, ...extraEnv };
  delete serverEnv.KELVADOR_BACKEND_RATE_LIMITS;
  execFileSync(backendScript, ['start', dir], { env: serverEnv, stdio: ['ignore', 'ignore', 'inherit'] });
  process.env.KELVADOR_BACKEND_DIR = dir;
  return { dir, scratch };
}
