package com.quorvane.engine;

/** Stands in for the host's folders: the activity stand-in's files folder (getFilesDir on a device). */
public final class AppFolders {
    private static volatile String filesFolder = "";

    private AppFolders() {}

    public static void useFilesFolder(String path) {
        filesFolder = path;
    }

    public static String filesFolder() {
        return filesFolder;
    }
}
