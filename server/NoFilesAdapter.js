'use strict';
// The game stores no files on the backend, so file uploads are switched off; parse-server
// still wants a files adapter beside an explicit database adapter. This one holds no files.

/* global Parse */

class NoFilesAdapter {
  createFile() {
    return Promise.reject(new Parse.Error(Parse.Error.FILE_SAVE_ERROR, 'This server stores no files.'));
  }

  deleteFile() {
    return Promise.resolve();
  }

  getFileData() {
    return Promise.reject(new Parse.Error(Parse.Error.OBJECT_NOT_FOUND, 'This server stores no files.'));
  }

  getFileLocation(config, filename) {
    return `${config.mount}/files/${config.applicationId}/${encodeURIComponent(filename)}`;
  }
}

module.exports = { NoFilesAdapter };
