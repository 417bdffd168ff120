// Starts web/build/serve.sh on a free port of 127.0.0.1, serving the folder `site`, and gives its
// address. The server goes when the tests go, however they end.
import {spawn} from 'node:child_process';

export function startServer(serveScript, site) {
  return new Promise((resolve, reject) => {
    const server = spawn('bash', [serveScript, '0', site], {stdio: ['ignore', 'pipe', 'pipe']});
    const stop = () => server.kill();
    process.on('exit', stop);
    let said = '';
    const timer = setTimeout(() => {
      stop();
      reject(new Error(`the server did not start: ${said}`));
    }, 20_000);
    const listen = (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (port) {
        clearTimeout(timer);
        resolve({url: `http://127.0.0.1:${port[1]}/`, stop});
      }
    };
    server.stdout.on('data', listen);
    server.stderr.on('data', listen);
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server stopped (${code}): ${said}`));
    });
  });
}
