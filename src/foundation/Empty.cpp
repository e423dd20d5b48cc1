// Keeps the client library non-empty while a subsystem folder is still bare.
