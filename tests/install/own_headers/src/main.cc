/* A component with headers of its own named as vireon's folders */

#include <cstdio>
#include <cstring>
#include <platform/host.h>
#include <vireon/xml/xml_node.h>
#include <xml/token.h>

int main()
{
	static char const config[] = "<config/>";
	Ombrel::Xml_node const node(config, strlen(config));
	printf("%s, %s, vireon's reader: %s\n", Project::token_origin, Project::host_origin,
	       node.type_is("config") ? "config" : "?");
	return 0;
}
