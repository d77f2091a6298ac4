package android.net;

/** A URI, parsed leniently as Uri.parse does (it never throws; parts it cannot find are null). */
public abstract class Uri implements android.os.Parcelable {
    public static Uri parse(String uriString) {
        if (uriString == null) throw new NullPointerException("uriString");
        final String text = uriString;
        return new Uri() {
            private java.net.URI parsed() {
                try {
                    return new java.net.URI(text);
                } catch (java.net.URISyntaxException e) {
                    return null;
                }
            }

            @Override
            public String getScheme() {
                int colon = text.indexOf(':');
                int slash = text.indexOf('/');
                return colon > 0 && (slash < 0 || colon < slash) ? text.substring(0, colon) : null;
            }

            @Override
            public String getHost() {
                java.net.URI u = parsed();
                return u == null ? null : u.getHost();
            }

            @Override
            public String getEncodedQuery() {
                java.net.URI u = parsed();
                return u == null ? null : u.getRawQuery();
            }

            @Override
            public String getPath() {
                java.net.URI u = parsed();
                return u == null ? null : u.getPath();
            }

            @Override
            public String toString() {
                return text;
            }
        };
    }

    public abstract String getScheme();
    public abstract String getHost();
    public abstract String getEncodedQuery();
    public abstract String getPath();
}
