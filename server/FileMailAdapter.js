'use strict';
// There is no mail service on a local backend: mails (password resets) are delivered into a
// mailbox folder of the run, one file per mail, readable only by the user running the server.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

class FileMailAdapter {
  constructor(folder) {
    this.folder = folder;
  }

  sendMail({ to, subject, text }) {
    fs.mkdirSync(this.folder, { recursive: true, mode: 0o700 });
    const name = `${Date.now()}-${crypto.randomBytes(4).toString('hex')}.eml`;
    const mail = `To: ${to}\nSubject: ${subject}\n\n${text}\n`;
    fs.writeFileSync(path.join(this.folder, name), mail, { mode: 0o600 });
    return Promise.resolve();
  }
}

module.exports = { FileMailAdapter };
