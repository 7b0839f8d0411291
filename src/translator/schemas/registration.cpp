// Registers the schema dictionaries with the host.
