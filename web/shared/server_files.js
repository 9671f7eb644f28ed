// A file from the centre's records server, saved on this device exactly as the server gave
// it: a player's record file (the file the desktop game would have written) for the
// dashboard and the report of one player, and an admin's export and access records. Used
// by a signed-in caregiver; the cookie goes along.

// Saves what `path` answers as `fileName`. Resolves once the download has been offered;
// rejects with the server's status.
function downloadFrom(path, fileName, type) {
  return fetch(path, {
    credentials: "same-origin",
    cache: "no-store",
  })
    .then((response) => {
      if (!response.ok) {
        const error = new Error("status " + response.status);
        error.status = response.status;
        throw error;
      }
      return response.arrayBuffer();
    })
    .then((bytes) => {
      const url = URL.createObjectURL(new Blob([bytes], { type }));
      const link = document.createElement("a");
      link.href = url;
      link.download = fileName;
      link.hidden = true;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    });
}

// A player's record file; `reason` is why it is downloaded, recorded by the server with
// the download.
function download(playerId, kind, fileName, reason) {
  return downloadFrom(
    "api/v1/players/" + playerId + "/" + kind + "?reason=" + encodeURIComponent(reason),
    fileName,
    "text/csv;charset=utf-8",
  );
}

export { download, downloadFrom };
