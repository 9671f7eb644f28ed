// A player's record file from the centre's records server, saved on this device exactly as
// the server gave it (the file the desktop game would have written), for the dashboard and
// the report of one player. Used by a signed-in caregiver; the cookie goes along.
// Resolves once the download has been offered; rejects with the server's status.
function download(playerId, kind, fileName) {
  return fetch("api/v1/players/" + playerId + "/" + kind, {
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
      const url = URL.createObjectURL(new Blob([bytes], { type: "text/csv;charset=utf-8" }));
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

export { download };
