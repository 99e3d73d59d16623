'use strict';
// There is no mail service on a local backend: mails (password resets) are delivered into a
// mailbox folder of the run, one file per mail, readable only by the user running the server.
// The folder keeps the newest maxMails: whoever asks for reset mails over and over cannot
// fill the disk with them.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { MAX_MAILS } = require('./storeBounds');

class FileMailAdapter {
  constructor(folder, { maxMails = MAX_MAILS } = {}) {
    this.folder = folder;
    this.maxMails = maxMails;
  }

  sendMail({ to, subject, text }) {
    fs.mkdirSync(this.folder, { recursive: true, mode: 0o700 });
    // Names sort by the time of their mail: milliseconds of the same width until the year 2286.
    const name = `${Date.now()}-${crypto.randomBytes(4).toString('hex')}.eml`;
    const mail = `To: ${to}\nSubject: ${subject}\n\n${text}\n`;
    fs.writeFileSync(path.join(this.folder, name), mail, { mode: 0o600 });
    const mails = fs.readdirSync(this.folder).filter(file => file.endsWith('.eml')).sort();
    for (const old of mails.slice(0, Math.max(0, mails.length - this.maxMails))) {
      fs.rmSync(path.join(this.folder, old), { force: true });
    }
    return Promise.resolve();
  }
}

module.exports = { FileMailAdapter };
